set x to {1, "two", {3, 4}, a:5}
set total to 0
repeat with i from 1 to 10 by 2
  set total to total + i
end repeat
try
  error "boom" number 42
on error msg number n
  set total to total & msg & n
end try
considering case
  if "A" is "a" then return 0
end considering
if total is not 0 and not false then return (total as text) & (count of x)