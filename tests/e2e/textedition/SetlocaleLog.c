/* Loaded before the C library (LD_PRELOAD): each call of setlocale that sets a locale is written
 * to the file KESTRA_SETLOCALE_LOG names, as its category and locale name on a line, and then
 * made as it was asked. */
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

char* setlocale(int category, const char* locale)
{
    const char* log = getenv("KESTRA_SETLOCALE_LOG");
    if (log != NULL && locale != NULL) {
        int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dprintf(fd, "%d %s\n", category, locale);
            close(fd);
        }
    }
    char* (*next)(int, const char*) = NULL;
    /* POSIX's way to take a function from dlsym. */
    *(void**)&next = dlsym(RTLD_NEXT, "setlocale");
    return next != NULL ? next(category, locale) : NULL;
}
