#pragma once

#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// For a scope's length this thread, and every thread it starts meanwhile,
// meets the permissions of files and folders as a user without root does:
// root's right to pass over them is put aside (it stays within reach, and
// comes back as the scope ends). Without root there is nothing to put aside.
class cWithoutRootsRights
{
public:
    cWithoutRootsRights()
    {
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &mHeader, mBefore) != 0)
            return;
        __user_cap_data_struct without[_LINUX_CAPABILITY_U32S_3] = {mBefore[0], mBefore[1]};
        for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            without[right / 32].effective &= ~(1u << (right % 32));
        mPutAside = ::syscall(SYS_capset, &mHeader, without) == 0;
    }
    ~cWithoutRootsRights()
    {
        if (mPutAside)
            ::syscall(SYS_capset, &mHeader, mBefore);
    }
    cWithoutRootsRights(const cWithoutRootsRights&) = delete;
    cWithoutRootsRights& operator=(const cWithoutRootsRights&) = delete;

private:
    __user_cap_header_struct mHeader = {};
    __user_cap_data_struct mBefore[_LINUX_CAPABILITY_U32S_3] = {};
    bool mPutAside = false;
};
