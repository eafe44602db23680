-- Deletes the first line until the text is empty.
on bench
  repeat with i = 1 to $N
    put "This is line number" && i & return after s
  end repeat
  repeat until s is empty
    delete line 1 of s
  end repeat
end bench
