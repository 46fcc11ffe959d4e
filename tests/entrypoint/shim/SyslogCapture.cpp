// Preloaded into the program under test: every syslog(3) entry is appended, one line
// each with its UTC time, to the file named by QUILLORY_SYSLOG_CAPTURE. Stands in for a
// journal the test container does not have.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/time.h>

extern "C" {

void vsyslog(int, const char* format, va_list args)
{
    const char* path = std::getenv("QUILLORY_SYSLOG_CAPTURE");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        timeval now {};
        ::gettimeofday(&now, nullptr);
        tm utc {};
        ::gmtime_r(&now.tv_sec, &utc);
        std::fprintf(file, "[%02d:%02d:%02d.%03d] ", utc.tm_hour, utc.tm_min, utc.tm_sec, int(now.tv_usec / 1000));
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
