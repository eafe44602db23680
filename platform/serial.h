// Serial ports for modem dialing: finding the device and opening it with the
// settings of a serialControl word, and closing it as it was found.
#pragma once

#include "platform/mactypes.h"

#include <functional>
#include <string>

#include <termios.h>

namespace velserial {

// Writes one line of the dialing log.
using logger = std::function<void(const std::string&)>;

// The device to dial with: the preference "modemDevice" of the player's
// domain, or $VELMORA_MODEM, when set; else, unless plain is
// set, the first modem (a USB communications device, /dev/ttyACM*); else the
// first other serial port with a driver (/dev/ttyUSB*, /dev/ttyS*). Empty
// when there is none.
std::string finddevice(bool plain, const logger& log);

// Bits per second of a speed code (bits 0-9 of serialControl), 0 when the
// code is not one of the twelve.
int speedofcode(int code);

// Opens the device and sets it from serialControl: raw, the speed (7200,
// 14400 and 28800 through the kernel's free rate), RTS/CTS flow control,
// data bits, stop bits and parity, then pulses DTR and sets the modem lines.
// A device without modem lines (a pseudo-terminal) logs those steps and goes
// on. The settings found are kept in original. The descriptor, or -1 with
// every failure logged.
int openport(const std::string& path, UInt32 control, struct termios* original, const logger& log);

// Waits for the output to drain, restores the original settings and closes
// the descriptor; failures are logged and the port closes anyway.
void closeport(int fd, const struct termios& original, const logger& log);

// Sets a speed the baud constants lack; false when the kernel refuses it.
bool setfreespeed(int fd, int bitspersecond);
// The output speed in bits a second, free or not; -1 when it cannot be read.
int getfreespeed(int fd);

} // namespace velserial
