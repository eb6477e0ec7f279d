tell application "System Events"
  tell appearance preferences
    set dark mode to true
    return dark mode
  end tell
end tell
set volume output volume 35
return output volume of (get volume settings)