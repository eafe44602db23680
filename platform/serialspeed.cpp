// Speeds without a baud constant, through the kernel's second terminal
// record (BOTHER). Kept apart: its header cannot share a file with termios.h.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace velserial {

bool setfreespeed(int fd, int bitspersecond) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_cflag &= ~(CBAUD << IBSHIFT);
    t.c_cflag |= BOTHER << IBSHIFT;
    t.c_ispeed = unsigned(bitspersecond);
    t.c_ospeed = unsigned(bitspersecond);
    return ioctl(fd, TCSETS2, &t) == 0;
}

int getfreespeed(int fd) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return -1;
    return int(t.c_ospeed);
}

} // namespace velserial
