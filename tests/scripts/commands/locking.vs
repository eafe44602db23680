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
visual barn door open slowly to black
visual effect iris close very slow to grey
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

--@ test usingnopart
unlock screen using card 1 -- expect error: 11
