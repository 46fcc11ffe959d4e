// Preloaded into the program under test: every syslog(3) entry is appended, one line
// each, to the file named by QUILLORY_SYSLOG_CAPTURE. Stands in for a journal the test
// container does not have.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

extern "C" {

void vsyslog(int, const char* format, va_list args)
{
    const char* path = std::getenv("QUILLORY_SYSLOG_CAPTURE");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::vfprintf(file, format, args);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

void syslog(int priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsyslog(priority, format, args);
    va_end(args);
}

void __syslog_chk(int priority, int, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsyslog(priority, format, args);
    va_end(args);
}

} // extern "C"
