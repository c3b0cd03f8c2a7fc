/* A read-only view of a folder through FUSE in which every request waits a fixed time before
 * it is answered, like a round trip to a file server; many requests are served at once.
 * The kernel keeps names and attributes for a second, as a share's client does for a while;
 * a fresh mount starts with nothing kept.
 *
 *   delayfs BACKING MOUNTPOINT DELAY_MICROSECONDS [FUSE OPTIONS...]
 *
 * Built by bench/share.sh against libfuse3 (installed by bench/setup.sh). */
#define FUSE_USE_VERSION 35
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static int backing = -1; /* the backing folder, opened once */
static long delay_us;

static void wait_round_trip(void)
{
    if (delay_us > 0) {
        struct timespec t = {delay_us / 1000000, (delay_us % 1000000) * 1000};
        while (nanosleep(&t, &t) != 0 && errno == EINTR) {
        }
    }
}

/* The path below the backing folder: "." for the mount point itself. */
static const char* relative(const char* path)
{
    return path[1] ? path + 1 : ".";
}

static void* delay_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    cfg->use_ino = 1;
    cfg->entry_timeout = 1;
    cfg->attr_timeout = 1;
    cfg->negative_timeout = 0;
    return NULL;
}

static int delay_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    wait_round_trip();
    return fstatat(backing, relative(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int delay_readlink(const char* path, char* buffer, size_t size)
{
    wait_round_trip();
    const ssize_t n = readlinkat(backing, relative(path), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

static int delay_opendir(const char* path, struct fuse_file_info* fi)
{
    wait_round_trip();
    const int fd = openat(backing, relative(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int err = errno;
        close(fd);
        return -err;
    }
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

/* Every call is one request of the kernel's (a page of entries at a time). */
static int delay_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                         struct fuse_file_info* fi, enum fuse_readdir_flags flags)
{
    (void)path;
    (void)flags;
    wait_round_trip();
    DIR* dir = (DIR*)(uintptr_t)fi->fh;
    if (offset == 0)
        rewinddir(dir);
    else
        seekdir(dir, offset);
    for (;;) {
        errno = 0;
        struct dirent* e = readdir(dir);
        if (!e)
            return errno ? -errno : 0;
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        st.st_mode = (mode_t)DTTOIF(e->d_type);
        if (fill(buffer, e->d_name, &st, telldir(dir), 0))
            return 0;
    }
}

static int delay_releasedir(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    wait_round_trip();
    closedir((DIR*)(uintptr_t)fi->fh);
    return 0;
}

static int delay_open(const char* path, struct fuse_file_info* fi)
{
    wait_round_trip();
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = openat(backing, relative(path), O_RDONLY);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int delay_read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    wait_round_trip();
    const ssize_t n = pread((int)fi->fh, buffer, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int delay_release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int delay_statfs(const char* path, struct statvfs* st)
{
    (void)path;
    wait_round_trip();
    return fstatvfs(backing, st) == 0 ? 0 : -errno;
}

static const struct fuse_operations operations = {
    .init = delay_init,
    .getattr = delay_getattr,
    .readlink = delay_readlink,
    .opendir = delay_opendir,
    .readdir = delay_readdir,
    .releasedir = delay_releasedir,
    .open = delay_open,
    .read = delay_read,
    .release = delay_release,
    .statfs = delay_statfs,
};

int main(int argc, char* argv[])
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s BACKING MOUNTPOINT DELAY_MICROSECONDS [FUSE OPTIONS...]\n", argv[0]);
        return 2;
    }
    backing = open(argv[1], O_RDONLY | O_DIRECTORY);
    if (backing < 0) {
        perror(argv[1]);
        return 1;
    }
    delay_us = strtol(argv[3], NULL, 10);
    /* fuse_main gets: program, mount point, then the options given. */
    char** args = calloc((size_t)argc, sizeof *args);
    int n = 0;
    args[n++] = argv[0];
    args[n++] = argv[2];
    for (int i = 4; i < argc; ++i)
        args[n++] = argv[i];
    return fuse_main(n, args, &operations, NULL);
}
