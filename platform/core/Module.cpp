/*
 * Loads modules with dlopen when first asked and looks symbols up in them. A process-wide map
 * caches each handle under one mutex, so each module is opened once; failure text goes to a
 * per-thread string that ModuleError returns.
 */
#include "platform/core/Module.h"

#include "platform/core/Profile.h"

#include <QFile>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace {

thread_local std::string t_error;

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, void*>& Loaded() {
    static std::map<std::string, void*> loaded;
    return loaded;
}

void* LoadModule(const std::string& name) {
    std::lock_guard guard(Lock());
    std::map<std::string, void*>& loaded = Loaded();
    // operator[] inserts a null entry for an unknown name. ModuleAvailable treats that null as not
    // loaded.
    if (void* handle = loaded[name])
        return handle;
    const std::string folder = QFile::encodeName(ProgramFolder()).toStdString();
    std::string errors;
    for (const std::string& place : {folder, folder + "../lib/kepiro/"}) {
        if (void* handle = ::dlopen((place + "lib" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL)) {
            loaded[name] = handle;
            return handle;
        }
        // Each place's dlerror text is kept and joined with "; ", so the message says why both
        // places failed.
        errors += (errors.empty() ? "" : "; ") + std::string(::dlerror());
    }
    t_error = errors;
    return nullptr;
}

} // namespace

void* ModuleSymbol(const char* name, const char* symbol) {
    // A test or a tool linked with the module has its symbols already.
    if (void* address = ::dlsym(RTLD_DEFAULT, symbol))
        return address;
    void* handle = LoadModule(name);
    if (!handle)
        return nullptr;
    void* address = ::dlsym(handle, symbol);
    if (!address)
        t_error = ::dlerror();
    return address;
}

bool ModuleAvailable(const char* name, const char* symbol) {
    if (::dlsym(RTLD_DEFAULT, symbol))
        return true;
    std::lock_guard guard(Lock());
    const auto found = Loaded().find(name);
    return found != Loaded().end() && found->second;
}

const char* ModuleError() {
    return t_error.c_str();
}
