#pragma once
// The Lua 4.0 calls the text scripts were written for, mapped onto the Lua 5.1 we link.
// This is the only file that knows the difference.

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace Lua4 {
using State = lua_State;

// lua_open(stacksize): 0 meant the default size; 5.1 grows its stack on demand.
inline State* Open(int /*stackSize*/)
{
    return luaL_newstate();
}

// lua_dostring: runs a chunk; unlike 4.0, 5.1 leaves an error message (or the chunk's
// results) on the stack, so the stack is put back as it was.
inline int DoString(State* L, const char* chunk)
{
    const int top = lua_gettop(L);
    const int status = luaL_dostring(L, chunk);
    lua_settop(L, top);
    return status;
}

inline void GetGlobal(State* L, const char* name)
{
    lua_getglobal(L, name);
}

inline bool IsNil(State* L, int index)
{
    return lua_type(L, index) == LUA_TNIL;
}

inline const char* ToString(State* L, int index)
{
    return lua_tostring(L, index);
}

inline void SetTop(State* L, int index)
{
    lua_settop(L, index);
}

inline void Close(State* L)
{
    lua_close(L);
}
} // namespace Lua4
