// The layer's function table for loadable modules: functions looked up by name.
//
// A module loaded at run time is not linked against the layer; it uses the application's own copy through this
// table. The application exports one symbol for it, wemuGetAPPAPIFunc, which a module finds with
// dlsym(RTLD_DEFAULT, "wemuGetAPPAPIFunc"); it answers WEMUAPI_GetFunc, through which the module looks up each
// function it needs by name (byte-wise, case-sensitive). The table is sorted when the program is compiled, so
// lookups may come from any thread at any time.
#pragma once

// The function of that name, null when the name is not published (or its area is not built yet), and the value
// 0x100, which is not a function, for a null name.
void* WEMUAPI_GetFunc(const char* name);

// The application delegate's service: the address of WEMUAPI_GetFunc.
extern "C" void* wemuGetAPPAPIFunc();

// For tests: how many names the table holds, and whether name is one of them (built or not).
int WemuApiTableSize();
bool WemuApiTableHas(const char* name);
