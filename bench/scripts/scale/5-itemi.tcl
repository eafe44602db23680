# Appends an item, then reads it back by number: the items are kept as a list.
proc bench {} {
    set n $::N
    set items {}
    for {set i 1} {$i <= $n} {incr i} {
        lappend items $i
        set it [lindex $items [expr {$i - 1}]]
    }
}
