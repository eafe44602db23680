# Line n of the text, found by scanning for line ends as a chunk expression does.
proc lineof {s n} {
    set start 0
    for {set k 1} {$k < $n} {incr k} {
        set start [expr {[string first "\n" $s $start] + 1}]
    }
    set end [string first "\n" $s $start]
    if {$end < 0} { set end [string length $s] }
    return [string range $s $start [expr {$end - 1}]]
}
proc bench {} {
    set s ""
    for {set i 1} {$i <= 10000} {incr i} { append s "This is line number $i\n" }
    for {set i 1} {$i <= 10000} {incr i} {
        set it [lindex [split [lineof $s $i] " "] 4]
    }
}
