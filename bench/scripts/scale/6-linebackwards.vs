-- Reads the lines of a text from the last to the first.
on bench
  repeat with i = 1 to $N
    put "This is line number" && i & return after s
  end repeat
  repeat with i = $N down to 1
    get line i of s
  end repeat
end bench
