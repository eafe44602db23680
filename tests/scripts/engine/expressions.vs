-- Operators, their binding and the value rules of the evaluator.

--@ test precedence
put 2 ^ 3 ^ 2 into x -- expect x: 512
put -2 ^ 2 into x -- expect x: 4
put 2 * 3 + 4 into x -- expect x: 10
put 2 + 3 * 4 into x -- expect x: 14
put (2 + 3) * 4 into x -- expect x: 20
put 10 - 4 - 3 into x -- expect x: 3
put 100 / 10 / 5 into x -- expect x: 2
put 1 < 2 = true into x -- expect x: true
put true or false and false into x -- expect x: true
put 1 + 2 & 3 + 4 into x -- expect x: 37
put "a" && "b" & "c" into x -- expect x: a bc
put not true or true into x -- expect x: true
put - - 3 into x -- expect x: 3
put 2 ^ -1 into x -- expect x: 0.5

--@ test arithmetic
put 7 div 2 into x -- expect x: 3
put -7 div 2 into x -- expect x: -3
put -7 mod 2 into x -- expect x: -1
put 7 mod -2 into x -- expect x: 1
put 1 / 0 into x -- expect x: INF
put 0.1 + 0.2 into x -- expect x: 0.3
put 1 / 3 into x -- expect x: 0.333333
put "12" + "30" into x -- expect x: 42
put " 5 " * 2 into x -- expect x: 10
put empty + 1 into x -- expect x: 1

--@ test equality
put 0.1 + 0.2 = 0.3 into x -- expect x: true
put "1.0" = 1 into x -- expect x: true
put "abc" = "ABC" into x -- expect x: true
put empty = 0 into x -- expect x: false
put "abc" is not "abd" into x -- expect x: true
put 2 <> 3 into x -- expect x: true
put "true" = true into x -- expect x: true
put 3 aint 3 into x -- expect x: false

--@ test ordering
put "10" < "9" into x -- expect x: false
put "abc" < "abd" into x -- expect x: true
put "ABC" < "abd" into x -- expect x: true
put true < "u" into x -- expect x: true
put 3 >= 3 into x -- expect x: true
put 3 <= 2 into x -- expect x: false
put "b" > "a" into x -- expect x: true
put empty < 1 into x -- expect x: true

--@ test textoperators
put "abcdef" contains "CD" into x -- expect x: true
put "abc" contains empty into x -- expect x: true
put "cd" is in "abcdef" into x -- expect x: true
put "xy" is not in "abcdef" into x -- expect x: true
put "abc" starts with empty into x -- expect x: false
put empty starts with empty into x -- expect x: true
put empty ends with empty into x -- expect x: true
put "Hello" starts with "he" into x -- expect x: true
put "ab" ends with "xab" into x -- expect x: false
put "abxab" ends with "XAB" into x -- expect x: true

--@ test within
put "5,5" is within "0,0,10,10" into x -- expect x: true
put "10,5" is within "0,0,10,10" into x -- expect x: false
put "10,5" is not within "0,0,10,10" into x -- expect x: true
-- Error 3 is also that of an expression with nothing in it, as a bare "return": its text covers both.
put errorText(3) into t -- expect t: Expected a value here, or numbers separated by commas.
put "5" is within "0,0,10,10" into x -- expect error: 3

--@ test literals
put hello into x -- expect x: hello
put 007 into x -- expect x: 7
put 1.2.3 into x -- expect x: 1.2.3
put quote & "q" & quote into x -- expect x: "q"
put pi into x -- expect x: 3.14159265358979323846
put pi + 0 into x -- expect x: 3.141593
put up && down into x -- expect x: up down
put (1 + 1) = two into x -- expect x: true

--@ test unknownlater
put 1 & hello into x -- expect error: 16

--@ test noboolean
put 1 and true into x -- expect error: 15

--@ test openparen
put (1 + 2 into x -- expect error: 88

--@ test opencall
put f(1, 2 into x -- expect error: 8

--@ test noshortcircuit
global calls
put 0 into calls
put false and counted() into x -- expect x: false
put calls into y -- expect y: 1
function counted
  global calls
  add 1 to calls
  return true
end counted

--@ test functions
put twice(21) into x -- expect x: 42
put twice(twice(2)) + 1 into x -- expect x: 9
put noargs() into x -- expect x: none
put sum(1, 2, 3) into x -- expect x: 6
function twice n
  return n * 2
end twice
function noargs
  return "none"
end noargs
function sum a, b, c
  return a + b + c
end sum

--@ test twooperandsendingastatement
-- "a op b" alone before the line end, its operands numbers, texts or words
put plus(0.1, 0.2) into x -- expect x: 0.3
put plus(0.1, 0.2) * 100000000000000000 into x -- expect x: 30000000000000000
put plus(3, "4") into x -- expect x: 7
put plus(" 5 ", 2.5) into x -- expect x: 7.5
put less(2, 0.5) into x -- expect x: 1.5
put twice(21) into x -- expect x: 42
put half(1) into x -- expect x: 0.5
put half(0) into x -- expect x: 0
put plusone(41) into x -- expect x: 42
put plusone(empty) into x -- expect x: 1
function plus a, b
  return a + b
end plus
function less a, b
  return a - b
end less
function twice n
  return n * 2
end twice
function half n
  return n / 2
end half
function plusone n
  return n + 1
end plusone

--@ test chains
put 1 - 2 - 3 * 2 + 10 into x -- expect x: 3
put "a" & 1 + 2 * 3 & "b" into x -- expect x: a7b
put 2 * 3 ^ 2 ^ 2 - 1 into x -- expect x: 161
put 1 + 1 = 2 and 3 > 2 into x -- expect x: true
put 10 / 2 / 5 & "!" && 4 - 1 into x -- expect x: 1! 3

--@ test chainerrors
global calls
put 0 into calls
try
  put "a" + 1 & tally() into x
catch status
end try
put calls into y -- expect y: 1
put "a" + 1 & hello into x -- expect error: 16
function tally
  global calls
  add 1 to calls
  return calls
end tally

--@ test arithmeticoperandkinds
-- integers, doubles and texts on either side of an arithmetic operator
put 3 into n
put n + 1 into x -- expect x: 4
put n + 0.25 into x -- expect x: 3.25
put 0.5 * n into x -- expect x: 1.5
put n - "1" into x -- expect x: 2
put "6" / n into x -- expect x: 2
put n mod 2 into x -- expect x: 1
put n div 2 into x -- expect x: 1
put n ^ 2 into x -- expect x: 9
put -0.5 + 0.5 into x -- expect x: 0
put 1 - 1.5 into x -- expect x: -0.5
put 1 / 3 * 3 into x -- expect x: 1
put 0.7 + 0.1 into x -- expect x: 0.8
put -1 / 0 into x -- expect x: -INF
put 2 ^ 53 + 1 into x -- expect x: 9007199254740992
put 2 ^ 52 + 0.5 into x -- expect x: 4503599627370496
put 2 ^ 51 + 0.5 into x -- expect x: 2251799813685248.5
put 0 - 2 ^ 63 into x -- expect x: -9223372036854775808

--@ test arithmeticlefterror
-- the left operand's error comes first: a variable given a short literal
-- holds the text handle the literal is (9), then a boolean (12)
put "a" into s
put s + true into x -- expect error: 9

--@ test quotedliteralsarenotnumbers
-- a quoted literal is a text handle, short or long: a failed conversion is 9
put "12" + 1 into x -- expect x: 13
put "abc" + 1 into x -- expect error: 9

--@ test quotedliteralontheright
put 1 + "abc" into x -- expect error: 9

--@ test quotedliteralnegated
put - "abc" into x -- expect error: 9

--@ test joinsreadwithouttheirtrailingnuls
-- a join is a text handle, short or long: read as a number, a whole number
-- or a boolean it is read without its trailing NULs, which the text keeps
put numToChar(0) into z
put ("5" & z) + 1 into x -- expect x: 6
put (numToChar(53) & z & z) + 0 into x -- expect x: 5
put ("" & 2 & z) * 3 into x -- expect x: 6
put ("5" & z) < 10 into x -- expect x: true
put char ("2" & z) of "abc" into x -- expect x: b
put item ("3" & z & z) of "a,b,c" into x -- expect x: c
put not ("true" & z) into x -- expect x: false
put not ("False" & z) into x -- expect x: true
put "4" & z into v
put v + 1 into x -- expect x: 5
put length("5" & z) into x -- expect x: 2

--@ test joinwithanulinside
put ("5" & numToChar(0) & "1") + 1 into x -- expect error: 9

--@ test shortandlongliterals
put "a" * "a long text that is held in a handle, not inline" into x -- expect error: 9

--@ test arithmeticrighterror
put 3 + "a long text that is held in a handle, not inline" into x -- expect error: 9

--@ test equalityofvariabletexts
-- A variable holding a long text compared with one value as the whole
-- expression: its text is read where it is, with the same answers.
put "0123456789012345678901234567890123456789" into s
put s into t
put s is empty into x -- expect x: false
put s is not empty into x -- expect x: true
put s = t into x -- expect x: true
put s <> t into x -- expect x: false
put s is "0123456789012345678901234567890123456789" into x -- expect x: true
put s is 5 into x -- expect x: false
put "00000000000000000000000000000000000000005" into n
put n = 5 into x -- expect x: true
put n is 5.0 into x -- expect x: true
put n is not 5 and true into x -- expect x: false
put empty into e
put "x" before e
delete char 1 of e
put e is empty into x -- expect x: true
put s is empty or true into x -- expect x: true
put s & "" = t into x -- expect x: true
put s into x -- expect x: 0123456789012345678901234567890123456789

--@ test arithmeticofavariable
-- "a + b" (-, *, /) as the whole expression, a a variable holding a number,
-- reads a's number where it lies; "(a) + b" reads a copy of it through the
-- operator chain. The two agree for a whole number of the repeat loop, for
-- numbers, fractions and large numbers held as numbers or as text, for b a
-- variable or a literal, and for a division by zero, down to the rounding
-- of the results.
put "0,1,-3,0.1,0.2,2.5,1000000000000000,4503599627370497,12" into numbers
put empty into bad
repeat with i = -1 to 1
  put twoways(i, numbers) after bad
end repeat
repeat for each item t in numbers
  put twoways(t, numbers) after bad
  put t + 0 into n
  put twoways(n, numbers) after bad
end repeat
put bad into x -- expect x:
put 2 into a
put 0.1 into b
get a + b
put it & "," & a - b & "," & a * b & "," & a / b into y -- expect y: 2.1,1.9,0.2,20

function twoways a, numbers
  put empty into bad
  repeat for each item t in numbers
    put t + 0 into n
    repeat with k = 1 to 4
      put item k of "+,-,*,/" into sign
      if differ(inplace(a, sign, t), throughchain(a, sign, t)) then put a && sign && t & "," after bad
      if differ(inplace(a, sign, n), throughchain(a, sign, n)) then put a && sign && n & "," after bad
    end repeat
  end repeat
  get a + 2.5
  put it into x
  get (a) + 2.5
  if differ(x, it) then put a && "+ 2.5," after bad
  get a / 0
  put it into x
  get (a) / 0
  if differ(x, it) then put a && "/ 0," after bad
  return bad
end twoways

-- Texts apart, or numbers apart in their last bits (the scaled difference
-- of a result rounded and one not rounded is past the tolerance of "=");
-- an infinity or a NaN is its text.
function differ x, y
  if x & "|" is not y & "|" then return true
  if not (abs(x) < 1000000000000000000) then return false
  put x * 100000000000000000 into p
  put y * 100000000000000000 into q
  if p = q then return false
  return true
end differ

function inplace a, sign, b
  if sign is "+" then return a + b
  if sign is "-" then return a - b
  if sign is "*" then return a * b
  return a / b
end inplace

function throughchain a, sign, b
  if sign is "+" then return (a) + b
  if sign is "-" then return (a) - b
  if sign is "*" then return (a) * b
  return (a) / b
end throughchain
