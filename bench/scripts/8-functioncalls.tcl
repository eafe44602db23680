proc next1 {n} { return [expr {$n + 1}] }
proc bench {} {
    for {set i 1} {$i <= 100000} {incr i} {
        set x [next1 $i]
    }
}
