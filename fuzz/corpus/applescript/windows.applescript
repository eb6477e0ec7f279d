tell application "System Events"
    set output to ""
    repeat with proc in (every process whose background only is false)
        try
            set procID to unix id of proc
            repeat with w in windows of proc
                set p to position of w
                set s to size of w
                set output to output & procID & "||" & (item 1 of p) & "||" & (item 2 of p) & "||" & (item 1 of s) & "||" & (item 2 of s) & linefeed
            end repeat
        end try
    end repeat
    return output
end tell