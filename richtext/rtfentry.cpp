// The plain entry points of the RTF reader: each builds a parser and a stream,
// runs them, and turns every exception into the code it returns.
#include "richtext/rtf.h"
#include "richtext/rtfinput.h"
#include "richtext/rtfoutput.h"
#include "richtext/rtfparser.h"
#include "richtext/rtftarget.h"
#include "richtext/rtfwriter.h"

#include <memory>

namespace {

constexpr SInt16 featureinhibitrecal = 9;

// Shared path of the three read entry points. An exception's code takes precedence; CalText runs,
// and its result is returned, only when parsing succeeded and the caller had not already set the
// inhibit flag.
template <typename MakeStream>
long readinto(long start, long end, RTFTextTarget& record, const FSSpec* baseDirectory,
              MakeStream makestream) {
    // Turns the flag on for the whole parse and keeps its earlier state for the restoring call
    // below.
    const SInt16 held = record.FeatureFlag(featureinhibitrecal, 1);
    long code = 0;
    try {
        // The parser's destructor inserts what it still holds, and may throw.
        RTFParser parser(record);
        // Made inside the try, since a stream's constructor already reads and can throw. Declared
        // after the parser, it is destroyed before it; the parser's last flush needs no stream.
        std::unique_ptr<RTFInputStream> stream = makestream();
        if (baseDirectory) parser.SetBaseDirectory(*baseDirectory);
        // The parser names no position when it puts text, so the selection set here decides where
        // the document goes.
        record.SetSelection(SInt32(start), SInt32(end));
        parser.Parse(*stream);
    } catch (const RTFException& e) {
        code = e.code;
    } catch (...) {
        code = rtfReadFailed;
    }
    // Reached after success and failure alike, so the caller finds the flag as it left it.
    record.FeatureFlag(featureinhibitrecal, held ? 1 : 0);
    if (code != 0) return code;
    if (held) return 0;
    return record.CalText();
}

} // namespace

long RTFReadFileCrutch(long start, long end, RTFTextTarget& record, short forkRefNum,
                       const FSSpec* baseDirectory) {
    return readinto(start, end, record, baseDirectory,
                    [&] { return std::make_unique<RTFFileInputStream>(forkRefNum, 65536); });
}

long RTFReadHandleCrutch(long start, long end, RTFTextTarget& record, Handle rtf) {
    return readinto(start, end, record, nullptr,
                    [&] { return std::make_unique<MyHandleStream>(rtf); });
}

long RTFDReadHandleCrutch(long start, long end, RTFTextTarget& record, Handle rtf,
                          const FSSpec* baseDirectory) {
    return readinto(start, end, record, baseDirectory,
                    [&] { return std::make_unique<MyHandleStream>(rtf); });
}

namespace {

// A handle stream has no late error to report: its destructor trims the handle.
void finish(RTFHandleOutputStream&) {}
// Close is called inside the try so that a failed last write reaches the caller; the destructor
// would drop that error.
void finish(RTFFileOutputStream& out) {
    out.Close();
}

template <typename MakeStream>
long writefrom(long start, long end, RTFTextTarget& record, const FSSpec* baseDirectory,
               bool attachments, const char* footer, short endWithPar, MakeStream makestream) {
    try {
        RTFWriter writer(start, end, record);
        auto stream = makestream(); // destroyed first: a file stream writes out what it holds
        // Attachments need a folder as well as the request; without one the writer keeps the
        // setting it was constructed with.
        if (attachments && baseDirectory) {
            writer.SetBaseDirectory(*baseDirectory);
            writer.attachments = true;
        }
        if (footer) writer.SetFooter(footer);
        writer.Write(*stream, endWithPar);
        finish(*stream);
    } catch (const RTFException& e) {
        return e.code;
    } catch (...) {
        return rtfWriteFailed;
    }
    return 0;
}

} // namespace

long RTFWriteFileCrutch(long start, long end, RTFTextTarget& record, OSType kind, short forkRefNum,
                        const FSSpec* baseDirectory, const char* footer) {
    return writefrom(start, end, record, baseDirectory, kind == FOUR_CHAR_CODE("RTFD"), footer, 1,
                     [&] { return std::make_unique<RTFFileOutputStream>(forkRefNum, 65536); });
}

long RTFWriteHandleCrutch(long start, long end, RTFTextTarget& record, Handle out,
                          const char* footer, short endWithPar) {
    return writefrom(start, end, record, nullptr, false, footer, endWithPar,
                     [&] { return std::make_unique<RTFHandleOutputStream>(out); });
}

long RTFDWriteHandleCrutch(long start, long end, RTFTextTarget& record, Handle out,
                           const FSSpec* baseDirectory, const char* footer) {
    return writefrom(start, end, record, baseDirectory, true, footer, 1,
                     [&] { return std::make_unique<RTFHandleOutputStream>(out); });
}
