-- global, local, enum and globals declarations.

--@ test globalshared
global counter
put 5 into counter
bump
put counter into x -- expect x: 6
on bump
  global counter
  add 1 to counter
end bump

--@ test globaltwice
global g, h
global g
put 1 into g
put g into x -- expect x: 1

--@ test globaloverlocal
put 1 into g
global g -- expect error: 40

--@ test globallist
global a comma b
put 2 into b
global c d -- expect error: 39

--@ test localhidesglobal
global shared
put "global value" into shared
uselocal
put shared into x -- expect x: global value
on uselocal
  local shared
  put "local value" into shared
  put shared into y -- expect y: local value
end uselocal

--@ test localassignsonlyafterenum
put 9 into v
local v = 5
put v into x -- expect x: 9
enum first1 = 3
local w = 5
put w into x -- expect x: 0

--@ test enum
enum a, b = 10, c
put a & "," & b & "," & c into x -- expect x: 1,10,11

--@ test enumglobal
enum global red, green
seeenum
on seeenum
  global green
  put green into x -- expect x: 2
end seeenum

--@ test localofdeclaredglobal
global z
local z -- expect error: 2

--@ test globals
global alpha, beta
put "A" into alpha
put "B" into beta
readall
on readall
  globals
  put alpha & beta into x -- expect x: AB
end readall

--@ test badname
global 2x -- expect error: 18
