-- lock, unlock and visual: every form, the effect requests and their errors.

--@ world objects

--@ standins comsend, notify
--@ standins IsMetalWindow, SetAllowObjectsFlag, SetFieldMargins, WEInstallScrollCallbackHook
--@ standins fieldbarwidth, ldestview, weconfigure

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
--@ standins currentscrap, hiliteone, killall, readesk, topwindow
lock everything -- expect error: 2

--@ test lockerror
--@ standins currentscrap, hiliteone, topwindow
lock error now -- expect error: 2

--@ test lockscreenextra
--@ standins currentscrap, hiliteone, topwindow
lock screen now -- expect error: 19

--@ test lockmessagesextra
--@ standins currentscrap, hiliteone, topwindow
lock messages now -- expect error: 19

--@ test unlockdialogsextra
--@ standins currentscrap, hiliteone, topwindow
unlock error dialogs again -- expect error: 19

--@ test unlockscreenother
--@ standins currentscrap, hiliteone, topwindow
unlock screen now -- expect error: 2

--@ test veryquickly
--@ standins currentscrap, hiliteone, topwindow
visual dissolve very quickly -- expect error: 2

--@ test unlockveryquickly
--@ standins currentscrap, hiliteone, topwindow
unlock screen with visual effect dissolve very quickly -- expect error: 2

--@ test badtarget
--@ standins currentscrap, hiliteone, topwindow
visual dissolve to purple -- expect error: 2

--@ test wordsleft
--@ standins currentscrap, hiliteone, topwindow
visual dissolve slowly now -- expect error: 2

--@ test usingnopart
--@ standins currentscrap, hiliteone, topwindow
unlock screen using card 1 -- expect error: 11
