on bench
  put maketext() into s
  put 0 into n
  repeat for each line L in s
    add 1 to n
  end repeat
end bench
function maketext
  repeat with i = 1 to 10000
    put "This is line number" && i & return after t
  end repeat
  return t
end maketext
