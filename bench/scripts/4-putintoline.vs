on bench
  put empty into s
  repeat with i = 1 to 10000
    put "This is line number" && i into line i of s
  end repeat
end bench
