-- Recursion is bounded by the stack guard: error 50, never a crash.

--@ test functionrecursion
put deep(1) into x
function deep n
  return deep(n + 1) -- expect error: 50
end deep

--@ test commandrecursion
deeper 1
on deeper n
  deeper n + 1 -- expect error: 50
end deeper

--@ test caughtrecursion
try
  deeper2 1
catch e
end try
put e into x -- expect x: 50
on deeper2 n
  deeper2 n + 1
end deeper2

--@ test boundedrecursion
put fact(10) into x -- expect x: 3628800
function fact n
  if n <= 1 then return 1
  return n * fact(n - 1)
end fact
