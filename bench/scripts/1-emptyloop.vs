on bench
  repeat with i = 1 to 1000000
  end repeat
end bench
