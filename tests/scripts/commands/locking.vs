-- lock, unlock and visual: every form, the effect requests and their errors.

--@ world objects


--@ test forms
lock screen
lock screen
unlock screen
unlock screen
unlock screen
lock messages
unlock messages
lock error dialogs
unlock error dialogs
put "dissolve" into e
visual effect dissolve
visual e wait 30 ticks
visual e for 5
visual "barn door open" slowly to black
visual effect "iris close" very slow to grey
visual "zoom out" fast to inverse
visual e very fast to white
visual e to card
lock screen
unlock screen with visual effect e slowly to black
lock screen
unlock screen using 10,10,100,100
lock screen
unlock screen using card button "OK" with dissolve
put "done" into x -- expect x: done

--@ test lockother
lock everything -- expect error: 2

--@ test lockerror
lock error now -- expect error: 2

--@ test lockscreenextra
lock screen now -- expect error: 19

--@ test lockmessagesextra
lock messages now -- expect error: 19

--@ test unlockdialogsextra
unlock error dialogs again -- expect error: 19

--@ test unlockscreenother
unlock screen now -- expect error: 2

--@ test veryquickly
visual dissolve very quickly -- expect error: 2

--@ test unlockveryquickly
unlock screen with visual effect dissolve very quickly -- expect error: 2

--@ test badtarget
visual dissolve to purple -- expect error: 2

--@ test wordsleft
visual dissolve slowly now -- expect error: 2

--@ test effectnames
-- The name of an effect is one expression: a word that names nothing is its
-- own text and ends the name, so words left after it give 2; a name of
-- several words is quoted or held in a variable. The evaluator's errors come
-- back as they are (3: no name at all).
put "dissolve" into e
put "visual dissolve now|visual|visual ) )|visual e zzz qqq|visual barn door open|" into cases
put "visual effect dissolve now|lock screen|unlock screen with dissolve now|" after cases
put "unlock screen with effect dissolve|unlock screen with visual effect e slowly|" after cases
put "visual e slow|visual " & quote & "barn door open" & quote & " to black|visual 1000 wait 3 ticks" after cases
set the itemDelimiter to "|"
put empty into got
repeat with i = 1 to the number of items of cases
  try
    do item i of cases
    put "0;" after got
  catch err
    put err & ";" after got
  end try
end repeat
put got into x -- expect x: 2;3;2;2;2;2;0;2;2;0;0;0;0;

--@ test usingnopart
unlock screen using card 1 -- expect error: 11
