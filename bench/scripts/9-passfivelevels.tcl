# Five handlers run for every message: four hand it on, the last takes it.
proc ping5 {} {}
proc ping4 {} { ping5 }
proc ping3 {} { ping4 }
proc ping2 {} { ping3 }
proc ping1 {} { ping2 }
proc bench {} {
    for {set i 1} {$i <= 100000} {incr i} {
        ping1
    }
}
