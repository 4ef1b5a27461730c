#pragma once

// Parts of the program that the first window does not need (the sound output, the drill history
// and its charts, the spreadsheet tables) are shared libraries of their own, loaded when first
// needed, so that the program starts without loading them and the libraries below them.

// The address of `symbol` in the module `name` ("kepiro_audio" is libkepiro_audio.so), loading
// the module at the first call: from the program's folder, then from ../lib/kepiro/ beside it. A
// program linked with the module finds it in itself. Null when the module or the symbol cannot be
// found; ModuleError then says why.
void* ModuleSymbol(const char* name, const char* symbol);

// Whether `symbol` of the module `name` can be had without loading anything: the module is loaded
// already, or the program is linked with it.
bool ModuleAvailable(const char* name, const char* symbol);

// Why the last ModuleSymbol of this thread gave null.
const char* ModuleError();

// A module's entry points: a struct of function pointers, declared in one header that the module
// and the program both include, which the module hands out through one getter of C linkage, so
// that the compiler checks both sides. Null when the module or its getter cannot be found.
template <class Entries> const Entries* ModuleEntries(const char* name, const char* getter) {
    using Getter = const Entries* (*)();
    const auto get = reinterpret_cast<Getter>(ModuleSymbol(name, getter));
    return get ? get() : nullptr;
}
