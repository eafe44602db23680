on bench
  put maketext() into s
  repeat with i = 1 to 10000
    get word 5 of line i of s
  end repeat
end bench
function maketext
  repeat with i = 1 to 10000
    put "This is line number" && i & return after t
  end repeat
  return t
end maketext
