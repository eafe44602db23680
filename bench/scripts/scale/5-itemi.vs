-- Appends an item, then reads it back by number, in one loop.
on bench
  repeat with i = 1 to $N
    put i & comma after s
    get item i of s
  end repeat
end bench
