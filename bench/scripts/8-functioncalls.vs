on bench
  repeat with i = 1 to 100000
    put plusone(i) into x
  end repeat
end bench
function plusone n
  return n + 1
end plusone
