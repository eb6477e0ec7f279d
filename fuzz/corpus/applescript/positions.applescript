tell application "Finder"
    set output to "positions" & linefeed
    set allItems to every item of desktop
    repeat with anItem in allItems
        set itemName to name of anItem as text
        set itemPos to desktop position of anItem
        set output to output & itemName & "||" & (item 1 of itemPos) & "||" & (item 2 of itemPos) & linefeed
    end repeat
    return output
end tell