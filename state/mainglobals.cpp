/*
 * Defines the block of global state that the rest of the program shares, proves its memory layout
 * at compile time and gives it its start values. The layout is described by classic offsets, in
 * which a pointer takes 4 bytes; hostoffset turns such an offset into the one expected here, and
 * static assertions compare it with the real one. A field that is added, removed or resized
 * without matching changes therefore stops the build. At run time initmainglobaldefaults sets
 * fields one by one and takes the property values from setinitialdefaults partway through, so the
 * order of its assignments matters.
 */
#include "state/mainglobals.h"

#include "state/defaults.h"

#include <array>

// The alignment is put on the variable and not on the type: on the type it would round sizeof up
// to a multiple of 16 and could break the size assertion below.
alignas(16) mainglobalsrec mainglobals;

namespace {

// Classic offsets of the address slots that are host pointers here: the
// pointer fields, the project of curwind (594), the projects of dockline (2572
// and 2600) and the 20 procedure slots of metalprocs (3190 to 3266).
constexpr auto kPointerSlots = [] {
    // The array starts as zeros, and the three loops must fill it exactly. One slot too many is an
    // index out of range, which a constant expression refuses to compile. One too few leaves a 0,
    // which counts as a slot before every offset above 0, so that the check of restoring would
    // expect 6 instead of 2.
    std::array<int, kMainGlobalsPointerSlots> slots{};
    // 24 slots, then the 20 of metalprocs and the 4 in after make 48. Their order does not matter
    // to hostoffset, which tests them all. A field that becomes a host pointer, or stops being
    // one, needs its classic offset added or removed here and kMainGlobalsPointerSlots changed
    // with it.
    constexpr int fields[] = {60,   64,   76,   80,   594,  952,  1280, 1314,
                              1498, 1502, 1710, 1714, 1752, 1792, 1820, 2392,
                              2524, 2556, 2572, 2600, 2906, 2950, 3080, 3182};
    constexpr int after[] = {3274, 3278, 3286, 3326};
    std::size_t n = 0;
    for (int f : fields) slots[n++] = f;
    for (int i = 0; i < 20; ++i) slots[n++] = 3190 + 4 * i;
    for (int f : after) slots[n++] = f;
    return slots;
}();

// Where a field at a classic offset lies here: each pointer slot before it adds 4 bytes.
constexpr std::size_t hostoffset(int classic) {
    // For example projlist at 60 has no slot before it and stays at 60; shareproj at 64 has one
    // and lies at 68; hierlist at 68 has two and lies at 76.
    std::size_t shift = 0;
    for (int slot : kPointerSlots) {
        // Strictly less, because a slot moves what follows it and not its own start.
        if (slot < classic) shift += 4;
    }
    return static_cast<std::size_t>(classic) + shift;
}
// Covers the tail, which no offset check reaches: the last field may not grow, and no padding may
// follow it.
static_assert(hostoffset(static_cast<int>(kMainGlobalsClassicSize)) == sizeof(mainglobalsrec));

// The field's name is the assertion's message, so a failed build says which field has moved. The
// first name reported lies at or just behind the change, since a wrong size shifts all that
// follows.
#define CHECK(field, classic)                                                                      \
    static_assert(offsetof(mainglobalsrec, field) == hostoffset(classic), #field)
// clang-format off
CHECK(menubar, 0); CHECK(restoring, 2); CHECK(menuset, 4); CHECK(startup, 6);
// The offsets rise through the whole list, which makes the distance between neighbours the room a
// field has in the classic layout. Keep new rows in that order.
CHECK(word8, 8); CHECK(appresfile, 10); CHECK(shareresfile, 12); CHECK(menubarshown, 14);
CHECK(colorworld, 16); CHECK(hiercount, 18); CHECK(windcount, 20); CHECK(pluginhost, 22);
CHECK(word24, 24); CHECK(creator, 26); CHECK(reserved30, 30); CHECK(mbarheight, 32);
CHECK(repeattop, 34); CHECK(exprdepth, 36); CHECK(screenrect, 38); CHECK(growlimit, 46);
CHECK(reserved54, 54); CHECK(suspended, 58); CHECK(projlist, 60); CHECK(shareproj, 64);
// hierlist and windlist are 4 bytes apart both in the classic layout and here (76 and 80): they
// are not pointer slots and do not widen. reserved76 is one, so despite its name it takes 8 bytes.
CHECK(hierlist, 68); CHECK(windlist, 72); CHECK(reserved76, 76); CHECK(printvar80, 80);
CHECK(sharehead, 84); CHECK(emptyscript, 88); CHECK(reserved92, 92); CHECK(event, 96);
CHECK(reserved112, 112); CHECK(sysversion, 116); CHECK(reserved118, 118); CHECK(brushlist, 128);
CHECK(patlist, 132); CHECK(curclut, 136); CHECK(sysvol, 140); CHECK(appvol, 142);
CHECK(defvol, 144); CHECK(reserved146, 146); CHECK(palette, 470); CHECK(smallpalette, 474);
CHECK(allowpalettes, 478); CHECK(tracing, 480); CHECK(abortcount, 482); CHECK(grid, 484);
CHECK(brush, 486); CHECK(penpat, 488); CHECK(fillpat, 490); CHECK(penfore, 492);
CHECK(penback, 494); CHECK(showpen, 496); CHECK(filled, 498); CHECK(fillfore, 500);
CHECK(fillback, 502); CHECK(multiple, 504); CHECK(centered, 506); CHECK(penwidth, 508);
CHECK(penheight, 510); CHECK(polysides, 512); CHECK(multispace, 514); CHECK(powerkeys, 516);
CHECK(userlevel, 518); CHECK(dragspeed, 520); CHECK(editmenus, 522); CHECK(lockmenus, 524);
CHECK(textarrows, 526); CHECK(lockrecent, 528); CHECK(lockcursor, 530); CHECK(nextidle, 532);
CHECK(idleticks, 536); CHECK(remapcolor, 540); CHECK(createpaint, 542); CHECK(blindtyping, 544);
CHECK(editscripts, 546); CHECK(lockmessages, 548); CHECK(allowinterrupts, 550); CHECK(allowkeyinfield, 552);
CHECK(allowfieldredraw, 554); CHECK(levels, 556); CHECK(levelcap, 560); CHECK(textsize, 562);
CHECK(textfont, 564); CHECK(textalign, 566); CHECK(textstyle, 568); CHECK(textheight, 570);
CHECK(usestamp, 572); CHECK(newserial, 576); CHECK(layerserial, 578); CHECK(upropserial, 580);
CHECK(linkflag582, 582); CHECK(reserved584, 584); CHECK(itemdel, 586); CHECK(worddel, 588);
// curwind is a whole windloc that begins with a pointer. Its classic room is 106 bytes, from 594
// to 700; here it runs from 610 to 720, which is 110. A change to windloc therefore shows up at
// word700 as well as in the assertions on the record itself.
CHECK(linedel, 590); CHECK(leveltop, 592); CHECK(curwind, 594); CHECK(word700, 700);
CHECK(clickloc, 702); CHECK(errscript, 706); CHECK(globals, 710); CHECK(numberformat, 714);
CHECK(filetype, 718); CHECK(foundline, 722); CHECK(foundtext, 726); CHECK(foundchunk, 730);
CHECK(foundfield, 734); CHECK(reserved738, 738); CHECK(result, 742); CHECK(pushed, 746);
CHECK(recent, 750); CHECK(forthcards, 754); CHECK(foundrect, 758); CHECK(reserved766, 766);
CHECK(mousespot, 770); CHECK(mouselist, 772); CHECK(mousewind, 776); CHECK(paintword780, 780);
CHECK(pastekind, 782); CHECK(paintsize, 784); CHECK(textpoint, 788); CHECK(antspat, 792);
CHECK(selinplace, 800); CHECK(paintcolor, 802); CHECK(selrect, 804); CHECK(paintbounds, 812);
CHECK(reserved820, 820); CHECK(paintbits, 928); CHECK(selbits, 932); CHECK(reserved936, 936);
CHECK(scratchbits, 940); CHECK(painttext, 944); CHECK(printstate, 948); CHECK(marker950, 950);
CHECK(exprstack, 952); CHECK(dblclicked, 956); CHECK(capturing, 958); CHECK(graphidx, 960);
CHECK(graphte, 962); CHECK(graphspots, 966); CHECK(graphwind, 970); CHECK(interrupted, 974);
CHECK(backdrop, 976); CHECK(allowmodal, 980); CHECK(historyflag, 982); CHECK(allowtooltips, 984);
CHECK(msgtext, 986); CHECK(allowemptypaint, 990); CHECK(allowdoubleclick, 992); CHECK(serialcontrol, 994);
// msgstatus has 256 bytes, from 1008 to 1264, with no pointer slot inside. A longer text would
// push reserved1264 and everything after it out of place.
CHECK(msgselect, 998); CHECK(msgte, 1000); CHECK(msgwind, 1004); CHECK(msgstatus, 1008);
CHECK(reserved1264, 1264); CHECK(fieldchanged, 1270); CHECK(fieldidx, 1272); CHECK(fieldrec, 1274);
CHECK(fieldflag1278, 1278); CHECK(fieldproj, 1280); CHECK(fieldwe, 1284); CHECK(fieldspots, 1288);
CHECK(fieldwind, 1292); CHECK(fieldclut, 1296); CHECK(lassosel, 1300); CHECK(painttexton, 1302);
CHECK(paintchanged, 1304); CHECK(paintidx, 1306); CHECK(paintrec, 1308); CHECK(rectsel, 1312);
CHECK(paintproj, 1314); CHECK(paintspots, 1318); CHECK(paintwind, 1322); CHECK(paintclut, 1326);
CHECK(clipkind, 1330); CHECK(clipspots, 1332); CHECK(clipclut, 1336); CHECK(marker1340, 1340);
CHECK(graypat, 1342); CHECK(reserved1350, 1350); CHECK(lockerrordialogs, 1354); CHECK(foundwindow, 1356);
CHECK(word1360, 1360); CHECK(marker1362, 1362); CHECK(hasqt, 1364); CHECK(movies, 1366);
CHECK(moviecount, 1370); CHECK(switchtop, 1372); CHECK(movieidle, 1374); CHECK(long1376, 1376);
CHECK(hasspeech, 1380); CHECK(speechchan, 1382); CHECK(speechqueue, 1386); CHECK(films, 1388);
CHECK(sounds, 1392); CHECK(reserved1396, 1396); CHECK(clickline, 1404); CHECK(clicktext, 1408);
CHECK(clickchunk, 1412); CHECK(showgroups, 1416); CHECK(explicitvars, 1418); CHECK(intlcompare, 1420);
CHECK(hasfileplay, 1422); CHECK(marker1424, 1424); CHECK(stat, 1426); CHECK(soundversion, 1430);
CHECK(buffermode, 1434); CHECK(multieffect, 1436); CHECK(pictbuffers, 1438); CHECK(marker1442, 1442);
CHECK(reserved1444, 1444); CHECK(streambuffer, 1460); CHECK(streamrate, 1464); CHECK(streammode, 1468);
CHECK(stream1470, 1470); CHECK(stream1474, 1474); CHECK(stream1478, 1478); CHECK(stream1482, 1482);
CHECK(word1484, 1484); CHECK(marker1486, 1486); CHECK(allowdnd, 1488); CHECK(allowmousewithin, 1490);
CHECK(allowmousemessages, 1492); CHECK(flag1494, 1494); CHECK(modernlook, 1496); CHECK(menusetsptr, 1498);
CHECK(fontmenu, 1502); CHECK(wysiwygshown, 1506); CHECK(dragobject, 1508); CHECK(curdrag, 1512);
CHECK(hasdragmgr, 1516); CHECK(hasappearance, 1518); CHECK(osacomponents, 1520); CHECK(wysiwygfontmenu, 1524);
CHECK(aetimeout, 1526); CHECK(showfocusrects, 1530); CHECK(dropped, 1532); CHECK(scrollingfield, 1534);
CHECK(recogsystem, 1536); CHECK(recognizer, 1540); CHECK(allowrecog, 1544); CHECK(listening, 1546);
CHECK(hasqtvr, 1548); CHECK(hasrecog, 1550); CHECK(reserved1552, 1552); CHECK(reserved1554, 1554);
CHECK(allowdragexport, 1556); CHECK(glblres, 1558); CHECK(marker1562, 1562); CHECK(reserved1564, 1564);
CHECK(defcursor, 1568); CHECK(objcursor, 1572); CHECK(allowobjectcursors, 1576); CHECK(reserved1578, 1578);
CHECK(allowtsm, 1582); CHECK(allowlistenmodes, 1584); CHECK(dontlimitwds, 1586); CHECK(allowfavorites, 1588);
CHECK(hastsm, 1590); CHECK(hastsmte, 1592); CHECK(tsmflag1594, 1594); CHECK(savedfontforce, 1596);
CHECK(tsmdocument, 1598); CHECK(marker1602, 1602); CHECK(bgsleep, 1604); CHECK(fgsleep, 1608);
CHECK(parsingrtf, 1612); CHECK(word1614, 1614); CHECK(scriptcache, 1616); CHECK(objectcache, 1620);
CHECK(pictcache, 1624); CHECK(cacheword1628, 1628); CHECK(cacheword1630, 1630); CHECK(cacheword1632, 1632);
CHECK(marker1634, 1634); CHECK(donthidepalettes, 1636); CHECK(marker1638, 1638); CHECK(redrawn, 1640);
CHECK(tokenhash, 1642); CHECK(reserved1646, 1646); CHECK(marker1658, 1658); CHECK(flag1660, 1660);
CHECK(long1662, 1662); CHECK(appdir, 1666); CHECK(defdir, 1670); CHECK(long1674, 1674);
CHECK(printsession, 1678); CHECK(pageformat, 1682); CHECK(printsettings, 1686); CHECK(dirqueue, 1690);
CHECK(scrapseed, 1694); CHECK(transtep, 1698); CHECK(trandelay, 1702); CHECK(sbarwidth, 1706);
CHECK(smallsbarwidth, 1708); CHECK(ptr1710, 1710); CHECK(ptr1714, 1714); CHECK(reserved1718, 1718);
CHECK(trackctl, 1722); CHECK(drawnspot, 1726); CHECK(drawnidx, 1730); CHECK(effectrunning, 1732);
CHECK(nexttrack, 1734); CHECK(trackticks, 1738); CHECK(allowtransitions, 1740); CHECK(tranlocv, 1742);
CHECK(tranloch, 1744); CHECK(cursorrec, 1746); CHECK(cursorhand, 1752); CHECK(cursortask, 1756);
CHECK(runblock1768, 1768); CHECK(helpitems, 1772); CHECK(gotopen, 1774); CHECK(windstyled, 1776);
CHECK(singlewindowlayer, 1778); CHECK(openresforks, 1780); CHECK(statflag1782, 1782); CHECK(drawinggroup, 1784);
CHECK(flag1786, 1786); CHECK(deferreddispose, 1788); CHECK(trackstatus, 1790); CHECK(procs, 1792);
CHECK(paintport, 1796); CHECK(selport, 1800); CHECK(maskworld, 1804); CHECK(scratchport, 1808);
CHECK(reserved1812, 1812); CHECK(otcontext, 1820); CHECK(toolbusy, 1824); CHECK(allowautoflavors, 1826);
CHECK(newattrs, 1828); CHECK(reserved1832, 1832); CHECK(long1836, 1836); CHECK(reserved1840, 1840);
// marker72 is called after the value it is given, not after its offset as the other markers are.
CHECK(docicon, 1848); CHECK(marker72, 1852); CHECK(reserved1854, 1854); CHECK(pastepicturedata, 1856);
CHECK(reserved1858, 1858); CHECK(pastepictseed, 1860); CHECK(dragvar1864, 1864); CHECK(dragvar1868, 1868);
CHECK(dragvar1872, 1872); CHECK(dragstate, 1876); CHECK(dragvar1878, 1878); CHECK(draghandlers, 1880);
CHECK(progressticks, 1884); CHECK(reserved1888, 1888); CHECK(printvar1892, 1892); CHECK(reserved1896, 1896);
CHECK(printflags1906, 1906); CHECK(printname, 1910); CHECK(printlabel, 2166); CHECK(busycursor, 2170);
CHECK(osacompiling, 2172); CHECK(osarunning, 2174); CHECK(localdelims, 2176); CHECK(quartztext, 2178);
CHECK(appspec, 2182); CHECK(sharefontspec, 2252); CHECK(reserved2322, 2322); CHECK(windowsmenu, 2392);
CHECK(reserved2396, 2396); CHECK(long2400, 2400); CHECK(validateuserprops, 2404); CHECK(flushnext, 2406);
CHECK(suspendedevent, 2408); CHECK(reserved2416, 2416); CHECK(defaultfolder, 2420); CHECK(flag2428, 2428);
CHECK(reserved2430, 2430); CHECK(drawdirty, 2436); CHECK(reserved2438, 2438); CHECK(exporting, 2460);
CHECK(marker2462, 2462); CHECK(long2464, 2464); CHECK(ourpsn, 2468); CHECK(reserved2476, 2476);
CHECK(quitmode, 2478); CHECK(inloop, 2480); CHECK(tempvol, 2482); CHECK(usersvol, 2484);
CHECK(desktopvol, 2486); CHECK(docsvol, 2488); CHECK(musicvol, 2490); CHECK(picsvol, 2492);
CHECK(moviesvol, 2494); CHECK(tempdir, 2496); CHECK(usersdir, 2500); CHECK(desktopdir, 2504);
CHECK(docsdir, 2508); CHECK(musicdir, 2512); CHECK(picsdir, 2516); CHECK(moviesdir, 2520);
CHECK(xinit2524, 2524); CHECK(long2528, 2528); CHECK(flag2532, 2532); CHECK(offdepth, 2534);
CHECK(offrowbytes, 2536); CHECK(offlocks, 2538); CHECK(offbounds, 2540); CHECK(offworld, 2548);
CHECK(offpixmap, 2552); CHECK(offbase, 2556); CHECK(offlocked, 2560); CHECK(marker2562, 2562);
// dockline is a menuline with two pointers inside, at its start and 28 bytes further on (2600).
// Its 40 classic bytes, from 2572 to 2612, become 48 here.
CHECK(reserved2564, 2564); CHECK(dockmenu, 2568); CHECK(dockline, 2572); CHECK(reserved2612, 2612);
CHECK(intlword2618, 2618); CHECK(intltables, 2620); CHECK(reserved2792, 2792); CHECK(noeraserect, 2882);
CHECK(noeraseregion, 2884); CHECK(hascontextmenus, 2886); CHECK(contextclick, 2888); CHECK(erroroffset, 2890);
// carbonevent has a pointer slot at 2906, 8 bytes into the record, so the 12 bytes up to
// clickobject become 16.
CHECK(tabsize, 2894); CHECK(dialogup, 2896); CHECK(carbonevent, 2898); CHECK(clickobject, 2910);
CHECK(objclickresult, 2914); CHECK(objclickcount, 2916); CHECK(dialingtime, 2918); CHECK(dialing, 2922);
CHECK(dialtick, 2926); CHECK(printflags, 2930); CHECK(printword2934, 2934); CHECK(newobjdata, 2936);
CHECK(newobjkind, 2940); CHECK(newobjextra, 2942); CHECK(reserved2946, 2946); CHECK(curappleevent, 2950);
CHECK(paletteopacity, 2954); CHECK(bgscripttime, 2956); CHECK(fgscripttime, 2960); CHECK(reserved2964, 2964);
// An odd offset stays odd here, because the shift is always a multiple of 4.
CHECK(clipbyte2989, 2989); CHECK(reserved2990, 2990); CHECK(word2996, 2996); CHECK(reserved2998, 2998);
CHECK(cocoaglue, 3000); CHECK(rtfscale, 3004); CHECK(reserved3008, 3008); CHECK(prefsdomain, 3080);
CHECK(fieldscrollstep, 3084); CHECK(cardscrollstep, 3086); CHECK(tunealloc, 3088); CHECK(tuneplayer, 3092);
CHECK(tune3096, 3096); CHECK(tune3100, 3100); CHECK(tune3104, 3104); CHECK(setwindflag, 3108);
CHECK(flushpending, 3110); CHECK(proportionalscrolling, 3112); CHECK(marker3114, 3114); CHECK(idlecontrols, 3116);
CHECK(pasting, 3118); CHECK(scrapdrawing, 3120); CHECK(metalcontrol, 3122); CHECK(dropping, 3126);
CHECK(dropflag3128, 3128); CHECK(lastclicktime, 3130); CHECK(quartzpicts, 3134); CHECK(hasaltivec, 3136);
CHECK(marker3138, 3138); CHECK(translucentdraglimit, 3140); CHECK(translucentdragopacity, 3144); CHECK(marker3146, 3146);
CHECK(withoutcancel, 3148); CHECK(reserved3150, 3150); CHECK(saveextension, 3168); CHECK(flag3170, 3170); CHECK(marker3172, 3172);
CHECK(reserved3174, 3174); CHECK(argc, 3178); CHECK(argv, 3182); CHECK(allowlaunchargs, 3186);
// All 24 slots of the first list lie before metalprocs, so it starts at 3190 + 96 = 3286. Its own
// 20 pointers take 160 bytes, which puts volumelist at 3446.
CHECK(drawingfield, 3188); CHECK(metalprocs, 3190); CHECK(volumelist, 3270); CHECK(queuehead, 3274);
CHECK(queuetail, 3278); CHECK(lockdepth, 3282); CHECK(mainbundle, 3286); CHECK(fakeclick, 3290);
CHECK(marker3292, 3292); CHECK(profile3294, 3294); CHECK(profile3298, 3298); CHECK(allowdeletecardmessages, 3302);
CHECK(marker3304, 3304); CHECK(printingfield, 3306); CHECK(sigcatchers, 3308); CHECK(refreshinsertedscripts, 3310);
CHECK(reserved3312, 3312); CHECK(switchstack, 3314); CHECK(repeatstack, 3318); CHECK(stacklimit, 3322);
// xcmdinfo is the last pointer slot. From ignoredkeys on, the shift stays at 48 times 4, or 192
// bytes: 3330 becomes 3522.
CHECK(xcmdinfo, 3326); CHECK(ignoredkeys, 3330); CHECK(exportbits, 3334); CHECK(marker3336, 3336);
CHECK(condemned, 3338); CHECK(condemned2, 3342); CHECK(capturerect, 3346); CHECK(inexternal, 3354);
CHECK(marker3356, 3356); CHECK(long3358, 3358); CHECK(marker3362, 3362); CHECK(reserved3364, 3364);
CHECK(marker3366, 3366); CHECK(reserved3368, 3368); CHECK(marker3370, 3370); CHECK(reserved3372, 3372);
CHECK(reserved3595, 3595); CHECK(reserved3798, 3798);
// clang-format on
#undef CHECK

// The embedded records keep their classic order too.
static_assert(offsetof(windloc, head) == 8 && offsetof(windloc, window) == 76 &&
              offsetof(windloc, cardstamp) == 88 && offsetof(windloc, tool) == 96 &&
              offsetof(windloc, plugin) == 104 && offsetof(windloc, hilitecolor) == 108);
// Here index follows the 8 bytes of the first pointer, and refproject, classic offset 28, lies at
// 32. The fields behind it carry the shift of both pointers: refnumber is at 40, where the classic
// offset is 36.
static_assert(offsetof(menuline, index) == 8 && offsetof(menuline, items) == 28 &&
              offsetof(menuline, refproject) == 32 && offsetof(menuline, refnumber) == 40 &&
              offsetof(menuline, kind) == 44 && offsetof(menuline, extra) == 46);

} // namespace

// Nothing is cleared first: a field that neither this function nor the table of words sets keeps
// what it held. A second call is therefore not a full reset.
void initmainglobaldefaults() {
    mainglobalsrec& g = mainglobals;

    // Version marker words, in address order, and the constant beside them.
    g.marker950 = 10;
    // The numbers do not rise with the address (363 at 1658 is followed by 40 at 2462), so a value
    // cannot be worked out from its neighbours.
    g.marker1340 = 15;
    g.marker1362 = 16;
    g.marker1424 = 17;
    g.marker1442 = 25;
    g.marker1486 = 30;
    g.marker1562 = 35;
    g.marker1602 = 36;
    g.marker1634 = 361;
    g.marker1638 = 362;
    g.marker1658 = 363;
    g.marker2462 = 40;
    g.marker2562 = 41;
    g.marker3114 = 45;
    // The same value as marker3114, so 45 alone does not tell which of the two places was read.
    g.marker3138 = 45;
    g.marker3146 = 451;
    g.marker3172 = 452;
    g.marker3292 = 46;
    g.marker3304 = 462;
    g.marker3336 = 463;
    g.marker3356 = 464;
    g.marker3362 = 47;
    g.marker3366 = 471;
    g.marker3370 = 48;
    g.marker72 = 72;

    // Shell state.
    g.menubar = 1;
    g.startup = 1;
    // buildpalette returns at once while this is zero; it also needs palette, which is not set
    // here.
    g.colorworld = 1;
    g.creator = kPlayerCreator;
    // The rectangle holds sizes, not a place: top and left are the least height and width, bottom
    // and right the greatest. limitzoom cuts a zoomed window down to bottom and right, so they
    // must be filled in before the first zoom.
    g.growlimit.top = 20; // minimum height and width; the maxima come from the screen
    g.growlimit.left = 20;
    g.flag1660 = 1;
    g.flag2428 = 1;
    g.flag3170 = 1;

    // What external code reads of the interpreter's counters: empty stacks, no
    // error, the first level capacity, no find framed.
    g.leveltop = g.repeattop = g.switchtop = g.exprdepth = -1;
    g.erroroffset = -1;
    g.levelcap = 30;
    // Inside out on purpose, in the order top, left, bottom, right: no point can be below 32767
    // and above -32768 at once, so nothing lies within it.
    g.foundrect = Rect{32767, 32767, -32768, -32768};

    // No open field, graphic, paint part or tracked part.
    g.fieldidx = -1;
    g.paintidx = -1;
    g.graphidx = -1;
    g.mousespot = -1;

    // Properties: their start values are in the table of words.
    setinitialdefaults();
    g.msgselect = 1;
    g.rtfscale = 1.0f;

    // Timing and cache sizes.
    g.bgsleep = 50;
    g.fgsleep = 2;
    g.bgscripttime = 5;
    g.fgscripttime = 90;
    g.transtep = 6;
    g.scriptcache = 31;
    g.objectcache = 40;
    g.pictcache = 20;
    g.cacheword1628 = 2;
    g.cacheword1630 = 1;
    g.sbarwidth = 15;
    g.smallsbarwidth = 11;

    // The 50% grey of dimmed drawing.
    g.graypat = Pattern{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
}
