-- The picture-info words read from parts: every word of pictureInfo as a
-- property of its own and the listing as a whole, for a part without a
-- picture and for a graphic showing one. The world is
-- tests/support/objectworld.h: card 1 of window 1 holds button ID 5 "OK" (a
-- push button) and graphic ID 8 "Line" (a rectangle).

--@ world objects

--@ test withoutpicture
-- A button that is no image well reads every key at its default.
put the pictureInfo of card button "OK" into x -- expect x: dontCacheBits=false\rdestRect=0,0,0,0\rimageRect=0,0,0,0\rmagnify=1.000000\ropColor=65535,65535,65535\rpictureData=false\rpicturePath=\rsourceRect=0,0,0,0\rrotation=0\rquad=0,0,0,0,0,0,0,0\rclickThrough=false\rclickThroughLevel=0\raspect=fill\ropacity=0
put the rotation of card button "OK" into x -- expect x: 0
put the opColor of card graphic "Line" into x -- expect x: 65535,65535,65535
put the pictureData of card graphic "Line" into x -- expect x: false
put the filters of card graphic "Line" into x -- expect x:

--@ test withpicture
export card from 0,0 to 20,10 into p
set the pictureData of card graphic "Line" to display p
put the pictureData of card graphic "Line" into x -- expect x: true
put the picturePath of card graphic "Line" into x -- expect x: embedded
put the imageRect of card graphic "Line" into x -- expect x: 0,0,20,10
put the sourceRect of card graphic "Line" into x -- expect x: 0,0,20,10
put the aspect of card graphic "Line" into x -- expect x: fill
set the rotation of card graphic "Line" to 725
put the rotation of card graphic "Line" into x -- expect x: 5
set the rotation of card graphic "Line" to -725
put the rotation of card graphic "Line" into x -- expect x: -5
set the opacity of card graphic "Line" to 40
put the opacity of card graphic "Line" into x -- expect x: 40
set the magnify of card graphic "Line" to 0.5
put the magnify of card graphic "Line" into x -- expect x: 1.000000
set the magnify of card graphic "Line" to 2.5
put the magnify of card graphic "Line" into x -- expect x: 2.500000
set the clickThroughLevel of card graphic "Line" to 300
put the clickThroughLevel of card graphic "Line" into x -- expect x: 255
set the clickThrough of card graphic "Line" to true
put the clickThrough of card graphic "Line" into x -- expect x: true
set the opColor of card graphic "Line" to 1,2,3
put the opColor of card graphic "Line" into x -- expect x: 1,2,3
set the aspect of card graphic "Line" to center
put the aspect of card graphic "Line" into x -- expect x: center
put line 4 to 5 of the pictInfo of card graphic "Line" into x -- expect x: magnify=2.500000\ropColor=1,2,3
put the last line of the pictureInfo of card graphic "Line" into x -- expect x: opacity=40
