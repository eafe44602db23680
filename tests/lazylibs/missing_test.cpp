// A machine without the player's outside libraries: every library the player
// opens at first use is made missing before anything opens it (this test
// program opens none of them otherwise), and each service that needs one
// gives its own "not available" answer instead of crashing.
// The stubs are made on x86-64 only (elsewhere the libraries are linked).
#if defined(__x86_64__)

#include "host/sdlcalls.h"
#include "platform/aebus.h"
#include "platform/collation.h"
#include "platform/datetexts.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/lazylibs.h"
#include "platform/locales.h"
#include "platform/movies/media.h"
#include "platform/music.h"
#include "platform/numbertexts.h"
#include "platform/printing.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "platform/textutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The missing state is made once for the whole suite and shared by its tests. Each test then asks
// one service for its answer, and where a result is handed back through an argument, that argument
// often starts with a value the failing call has to replace.
class MissingLibraries : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite. A library is opened at its first use, so its
    // file name has to be replaced before any test calls into it.
    static void SetUpTestSuite() {
        // The array is filled by including the list with LAZYLIBRARY giving one enumerator per
        // library and the two row macros giving nothing. A library added to the list is therefore
        // made missing here as well, with no change to this test.
        const vellazy::library all[] = {
#define LAZYLIBRARY(id) vellazy::library::id,
#define LAZYFUNCTION(id, name)
#define LAZYDATA(id, name)
#include "platform/lazylibs.def"
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
        };
        // The enumerator's number goes into the name, so each library gets a file name of its own:
        // number 3 becomes libvelmora-missing-3.so.
        for (vellazy::library lib : all)
            vellazy::setfile(lib, "libvelmora-missing-" + std::to_string(int(lib)) + ".so");
        // What the loader says about each missing library is not this test's concern.
        testing::internal::CaptureStderr();
    }
    // Ends the capture begun in SetUpTestSuite and drops its text. GoogleTest allows one capture
    // of stderr at a time, so a test in this suite cannot start its own.
    static void TearDownTestSuite() {
        (void)testing::internal::GetCapturedStderr();
    }
};

TEST_F(MissingLibraries, ImagesOfTheirFormatsAreNeitherReadNorWritten) {
    const UInt32 pixel = 0xFF336699;
    // The view is given the address of the local pixel, which therefore has to outlive it.
    const images::PixelView view(&pixel, 1, 1);
    // Enough of each format's signature for the reader to be chosen.
    const struct {
        images::Format format;
        std::vector<UInt8> start;
    } formats[] = {
        {images::Format::png, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0}},
        {images::Format::jpeg, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1}},
        {images::Format::gif, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}},
        {images::Format::tiff, {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(int(f.format));
        // Starts with three bytes, so that the empty check below shows a failed write clearing its
        // output.
        std::vector<UInt8> written{1, 2, 3};
        EXPECT_EQ(images::write(view, f.format, written), imageUnknownFormatErr);
        EXPECT_TRUE(written.empty());
        images::PixelBuffer read;
        images::Format found = images::Format::unknown;
        EXPECT_EQ(images::read(f.start, read, &found), imageUnknownFormatErr);
        // The format is still reported when the read fails: it is recognised from the signature,
        // before a library is needed. Starting from unknown shows that the call set it.
        EXPECT_EQ(found, f.format);
        EXPECT_EQ(read.width, 0);
    }
    // The player's own format needs no library.
    std::vector<UInt8> bmp;
    EXPECT_EQ(images::write(view, images::Format::bmp, bmp), noErr);
    images::PixelBuffer back;
    EXPECT_EQ(images::read(bmp, back), noErr);
    // All 32 bits have to come back, the top byte 0xFF included.
    EXPECT_EQ(back.at(0, 0), pixel);
}

TEST_F(MissingLibraries, DatesAreWrittenAndReadInTheUsEnglishForms) {
    LongDateTime secs = 0;
    LongDateRec d{};
    // A leap day. The record's day of the week stays zero, so the "Sunday" expected below has to
    // be worked out from the seconds.
    d.year = 2004;
    d.month = 2;
    d.day = 29;
    d.hour = 15;
    d.minute = 4;
    d.second = 5;
    LongDateToSeconds(&d, &secs);
    const struct {
        DateForm form;
        const char* text;
    } dates[] = {{shortDate, "2/29/04"},
                 {longDate, "Sunday, February 29, 2004"},
                 {abbrevDate, "Sun, Feb 29, 2004"}};
    for (const auto& c : dates) {
        Str255 text;
        LongDateString(&secs, c.form, text);
        // A Str255 keeps its length in byte 0 and its characters from byte 1 on.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.text);
    }
    Str255 time;
    LongTimeString(&secs, true, time);
    // Hour 15 is written as 3 PM, and the true passed above asks for the seconds.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(time + 1), time[0]), "3:04:05 PM");
    Str255 international;
    EXPECT_FALSE(formatinternational(secs, international));

    const std::string written = "Sunday, February 29, 2004";
    LongDateRec read{};
    SInt32 used = 0;
    StringToDate(reinterpret_cast<const UInt8*>(written.data()), SInt32(written.size()), &used,
                 &read);
    EXPECT_EQ(read.year, 2004);
    EXPECT_EQ(read.month, 2);
    EXPECT_EQ(read.day, 29);
}

TEST_F(MissingLibraries, NumbersAndSortKeysKeepTheirPlainForms) {
    velnumbers::separators s;
    EXPECT_FALSE(velnumbers::localeseparators(&s));
    // The lengths 6 and 5 passed below leave out the terminating zeros. "B" is 0x42 and "a" is
    // 0x61, so plain code units put "Banana" first, where a dictionary order would put "apple"
    // first.
    const UInt8 a[] = "apple", b[] = "Banana";
    // Without collation the key is the text's code units: "B" sorts before "a".
    EXPECT_LT(collationkey(b, 6), collationkey(a, 5));
}

TEST_F(MissingLibraries, LocalesOfEveryWellFormedLanguageAreKept) {
    // Without ICU no language's name can be looked up: the form alone decides.
    const struct {
        const char* text;
        OSStatus status;
    } locales[] = {{"en_US", noErr}, {"qqq", noErr}, {"e", paramErr}, {"en__", paramErr}};
    for (const auto& c : locales) {
        SCOPED_TRACE(c.text);
        LocaleRef locale = 0;
        EXPECT_EQ(LocaleRefFromLocaleString(c.text, &locale), c.status);
        // A reference is given exactly when the call succeeds; after paramErr it is still zero.
        EXPECT_EQ(locale != 0, c.status == noErr);
    }
}

TEST_F(MissingLibraries, MoviesAndSoundFilesCannotBeOpenedOrMade) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "velmora-missing-movie.mov";
    EXPECT_EQ(velmovies::reader::open(file.string()), nullptr);
    EXPECT_EQ(velmovies::writer::create(file.string(), 16, 16), nullptr);
    // The failed create must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(MissingLibraries, SpeechAndRecognitionAreNotAvailable) {
    SInt16 voices = -1;
    EXPECT_EQ(CountVoices(&voices), synthOpenFailed);
    EXPECT_EQ(voices, 0);
    std::vector<short> samples{1};
    EXPECT_EQ(velspeech::synthesize("en", "hello", 0, 0, false, &samples), synthOpenFailed);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(velspeech::samplerate(), 0);
    // Starts as a reference that is not null, so the check below shows the failed open resetting
    // it.
    SRRecognitionSystem system(1);
    EXPECT_EQ(SROpenRecognitionSystem(&system), kSRNotAvailable);
    EXPECT_FALSE(system);
}

TEST_F(MissingLibraries, NoBusNoPrintersNoDocuments) {
    velaebus::connection bus("unix:path=/nonexistent/bus", 4242);
    EXPECT_FALSE(bus.connected());

    PMPrintSession session = 0;
    // The session, page format and settings can be made without a printing library. They are
    // asserted because the calls after them need them.
    ASSERT_EQ(PMCreateSession(&session), noErr);
    std::vector<std::string> printers{"stale"};
    UInt32 current = 0;
    EXPECT_EQ(PMSessionCreatePrinterList(session, &printers, &current), kPMNoDefaultPrinter);
    EXPECT_TRUE(printers.empty());
    PMPageFormat format = 0;
    PMPrintSettings settings = 0;
    ASSERT_EQ(PMCreatePageFormat(&format), noErr);
    ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
    // Choosing a file as the destination succeeds too; the missing library shows only when the
    // document is begun.
    ASSERT_EQ(
        PMSessionSetDestination(session, settings, kPMDestinationFile, "/tmp/velmora-missing.pdf"),
        noErr);
    EXPECT_EQ(PMSessionBeginDocument(session, settings, format), kPMNotImplemented);
    PMRelease(format);
    PMRelease(settings);
    PMRelease(session);
}

TEST_F(MissingLibraries, NoTunesNoSoundDeviceNoSoundInputNoWindow) {
    EXPECT_FALSE(velmusic::available());
    std::vector<std::int16_t> stereo{1, 2};
    // Only failure is required here, not a particular error code.
    EXPECT_NE(velmusic::render({velmusic::noteevent(1, 60, 100, 600)}, 1, &stereo), noErr);
    EXPECT_TRUE(stereo.empty());
    EXPECT_FALSE(velsound::opendevice());
    EXPECT_FALSE(velsound::opencapture(22050));
    EXPECT_FALSE(velsound::soundinput().system);
    EXPECT_TRUE(velsound::soundinput().devices.empty());
    EXPECT_FALSE(velhost::sdlcalls::open());
}

TEST_F(MissingLibraries, FaceNamesAreUnknown) {
    // The octal escape \011 is the Pascal length byte, 9 for the nine letters of "Helvetica". An
    // octal escape ends after three digits, so the name's first letter stays separate.
    const UInt8 name[] = "\011Helvetica";
    EXPECT_EQ(FamilyOfFaceName(name), 0);
}

} // namespace

#endif
