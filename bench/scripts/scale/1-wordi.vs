-- word i of one line of N words, for i = 1 to N.
on bench
  repeat with i = 1 to $N
    put "w" & i & space after s
  end repeat
  repeat with i = 1 to $N
    get word i of s
  end repeat
end bench
