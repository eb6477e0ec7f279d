repeat
  try
    set x to 1
  on error
  end try
end repeat