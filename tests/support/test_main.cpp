// The test programs' entry: one QApplication on the offscreen platform for every case.
#include <QApplication>

#include <gtest/gtest.h>

// Sanitizer defaults for every test program. Leaks are reported, except those of system libraries
// that keep caches for the process's life.
extern "C" const char *__asan_default_options()
{
    return "abort_on_error=0:detect_leaks=1";
}

extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libX11\nleak:libxcb\n";
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
