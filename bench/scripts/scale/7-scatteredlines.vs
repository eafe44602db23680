-- Reads the lines of a text in a scattered order (a stride prime to N).
on bench
  repeat with i = 1 to $N
    put "This is line number" && i & return after s
  end repeat
  put 1 into k
  repeat with i = 1 to $N
    get line k of s
    put (k + 7919) mod $N + 1 into k
  end repeat
end bench
