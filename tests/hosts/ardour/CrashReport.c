// SPDX-License-Identifier: GPL-3.0-or-later
/* Preloaded into Ardour by the Ardour test. When the process dies of a fatal signal, the
 * crashing thread's stack is appended to the file KESTRAND_CRASH_REPORT names, so that the
 * test can tell a crash inside Ardour's own code from one that passes through the plug-in.
 * Only async-signal-safe calls run in the handler; the unwinder is loaded beforehand. */

#define _GNU_SOURCE
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char reportPath[4096];
static char alternateStack[1 << 16];

static void writeText (int fd, const char* text)
{
    size_t left = strlen (text);
    while (left > 0)
    {
        const ssize_t written = write (fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= (size_t) written;
    }
}

static void writeNumber (int fd, int value)
{
    char digits[16];
    int at = (int) sizeof digits - 1;
    digits[at] = '\0';
    do
    {
        digits[--at] = (char) ('0' + value % 10);
        value /= 10;
    } while (value > 0 && at > 0);
    writeText (fd, digits + at);
}

static void reportAndDie (int signalNumber)
{
    const int fd = open (reportPath, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0)
    {
        void* frames[96];
        const int count = backtrace (frames, 96);
        writeText (fd, "signal ");
        writeNumber (fd, signalNumber);
        writeText (fd, "\n");
        backtrace_symbols_fd (frames, count, fd);
        writeText (fd, "end of stack\n");
        close (fd);
    }
    signal (signalNumber, SIG_DFL);
    raise (signalNumber);
}

__attribute__ ((constructor)) static void installCrashReport (void)
{
    const char* path = getenv ("KESTRAND_CRASH_REPORT");
    if (path == NULL || path[0] == '\0' || strlen (path) >= sizeof reportPath)
        return;
    strcpy (reportPath, path);

    void* warmUp[2];
    backtrace (warmUp, 2);

    stack_t stack;
    memset (&stack, 0, sizeof stack);
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack (&stack, NULL);

    struct sigaction action;
    memset (&action, 0, sizeof action);
    action.sa_handler = reportAndDie;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset (&action.sa_mask);

    const int fatal[] = { SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE };
    for (size_t i = 0; i < sizeof fatal / sizeof fatal[0]; ++i)
        sigaction (fatal[i], &action, NULL);
}
