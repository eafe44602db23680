-- The numeric, financial and list functions: each form, its count of
-- tokens, the errors of the forms and of the math library.

--@ script card
-- The error a text's evaluation stops with, else "ok" and its value.
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok" && it
end outcome

--@ test forms
put the abs of -3 into x -- expect x: 3
put abs of -3 into x -- expect x: 3
put abs(-3) into x -- expect x: 3
put the sqrt of 16 + 1 into x -- expect x: 5
put sqrt of 16 + 1 into x -- expect x: 5
put the trunc of -2.7 * 2 into x -- expect x: -4
put abs(-0) into x -- expect x: 0
put outcome("the abs -3") into x -- expect x: error 5
put outcome("the abs") into x -- expect x: error 5

--@ test values
put round(2.5) into x -- expect x: 2
put round(-2.5) into x -- expect x: -3
put round(0.5) into x -- expect x: 0
put round(2.51) into x -- expect x: 3
put trunc(-2.7) into x -- expect x: -2
put trunc(2.7) into x -- expect x: 2
put log2(8) into x -- expect x: 3
put log2(8) = 3 into x -- expect x: true
put log2(10) into x -- expect x: 3.321928
put exp2(10) into x -- expect x: 1024
put exp(0) into x -- expect x: 1
put exp1(0) into x -- expect x: 0
put ln(1) into x -- expect x: 0
put ln1(0) into x -- expect x: 0
put sin(0) + cos(0) + tan(0) + atan(0) into x -- expect x: 1
put sqrt(2) into x -- expect x: 1.414214
put sqrt(-1) into x -- expect x: NAN(000)

--@ test matherrors
put outcome("ln(0)") into x -- expect x: error 56
put outcome("ln(-1)") into x -- expect x: error 56
put outcome("log2(0)") into x -- expect x: error 56
put outcome("exp(1000)") into x -- expect x: error 56
put outcome("ln1(-1)") into x -- expect x: error 56
put outcome("sqrt(-4)") into x -- expect x: ok NAN(000)
put outcome("abs(" & quote & "a" & quote & ")") into x -- expect x: error 9

--@ test financial
put annuity(0.1, 3) into x -- expect x: 2.486852
put compound(0.05, 10) into x -- expect x: 1.628895
put annuity(0.05, 12) into x -- expect x: 8.863252
put annuity(0, 12) into x -- expect x: 12
put compound(0, 12) into x -- expect x: 1
put outcome("annuity(0.1)") into x -- expect x: error 39
put outcome("annuity of 0.1") into x -- expect x: error 49

--@ test lists
put sum(1, 2, 3) into x -- expect x: 6
put "1,2,3" into y
put sum(y) into x -- expect x: 6
put "1+1,2*3" into y
put max(y) into x -- expect x: 6
put avg(4) into x -- expect x: 4
put average(1, 2) into x -- expect x: 1.5
put max(3, 7, 5) into x -- expect x: 7
put min(3, 7, 5) into x -- expect x: 3
put min(3, -7, 5) + 1 into x -- expect x: -6
put outcome("sum of 3") into x -- expect x: error 49
put outcome("sum(1, " & quote & "a" & quote & ")") into x -- expect x: error 9
