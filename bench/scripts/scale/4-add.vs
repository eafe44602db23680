-- add 1 to x, 10 N times.
on bench
  put 0 into x
  repeat 10 * $N times
    add 1 to x
  end repeat
end bench
