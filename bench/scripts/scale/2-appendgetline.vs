-- Appends a line, then reads it back by number, in one loop.
on bench
  repeat with i = 1 to $N
    put "This is line number" && i & return after s
    get line i of s
  end repeat
end bench
