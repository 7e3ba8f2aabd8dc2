#pragma once
// The GL driver's libraries a process has mapped, one path per line: what
// shows whether the driver came into it.
#include <fstream>
#include <string>

inline std::string mappedDrivers(const std::string& maps = "/proc/self/maps")
{
    std::ifstream in(maps);
    std::string line, found;
    while (std::getline(in, line))
        for (const char* name : {"_dri.so", "libgallium", "libGLX_mesa", "libLLVM"})
            if (line.find(name) != std::string::npos && found.find(line.substr(line.rfind(' ') + 1)) == std::string::npos)
                found += line.substr(line.rfind(' ') + 1) + "\n";
    return found;
}
