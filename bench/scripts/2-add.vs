on bench
  put 0 into x
  repeat 1000000 times
    add 1 to x
  end repeat
end bench
