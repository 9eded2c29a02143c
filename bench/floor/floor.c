/* The least a disk report can do: read the mount table, ask each mount the report shows for its
 * figures and print a line for it. The mount points to ask are the arguments (the ones kestdos
 * gives letters), so that it does kestdos's work and no more, and none of its care. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>
#include <unistd.h>

/* The mount point field with the kernel's octal escapes (\040 for a blank) undone, in place. */
static char* unescape(char* field)
{
    char* out = field;
    for (const char* in = field; *in != '\0'; ++in) {
        if (in[0] == '\\' && in[1] >= '0' && in[1] <= '3' && in[2] >= '0' && in[2] <= '7' && in[3] >= '0'
            && in[3] <= '7') {
            *out++ = (char)((in[1] - '0') * 64 + (in[2] - '0') * 8 + (in[3] - '0'));
            in += 3;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return field;
}

static char* readTable(void)
{
    int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return NULL;
    }
    size_t size = 0;
    size_t room = 1 << 16;
    char* text = malloc(room);
    for (ssize_t got; text != NULL && (got = read(fd, text + size, room - size - 1)) > 0;) {
        size += (size_t)got;
        if (room - size < 4096) {
            char* larger = realloc(text, room *= 2);
            if (larger == NULL) {
                free(text);
            }
            text = larger;
        }
    }
    close(fd);
    if (text != NULL) {
        text[size] = '\0';
    }
    return text;
}

int main(int argc, char** argv)
{
    char* table = readTable();
    if (table == NULL) {
        return 1;
    }
    char* asked = calloc((size_t)argc, 1);
    for (char *line = table, *end; *line != '\0'; line = end + 1) {
        end = strchr(line, '\n');
        if (end == NULL) {
            break;
        }
        *end = '\0';
        /* id parent major:minor root mount-point ... */
        char* field = line;
        for (int skip = 0; skip < 4 && field != NULL; ++skip) {
            field = strchr(field, ' ');
            field = field != NULL ? field + 1 : NULL;
        }
        char* after = field != NULL ? strchr(field, ' ') : NULL;
        if (after == NULL) {
            continue;
        }
        *after = '\0';
        const char* point = unescape(field);
        for (int i = 1; i < argc; ++i) {
            struct statvfs figures;
            if (!asked[i] && strcmp(point, argv[i]) == 0 && statvfs(point, &figures) == 0) {
                asked[i] = 1;
                printf("%-40s %20llu %20llu\n", point, (unsigned long long)figures.f_blocks * figures.f_frsize,
                       (unsigned long long)figures.f_bavail * figures.f_frsize);
            }
        }
    }
    free(asked);
    free(table);
    return 0;
}
