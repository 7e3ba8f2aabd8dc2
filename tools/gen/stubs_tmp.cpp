/*
 * Gives addSounds, addMusic and saveOGG empty bodies, so calls do nothing.
 */
#include "gen.h"
namespace gen {

void addSounds() {}
void addMusic() {}

void saveOGG(const std::string&, const std::vector<float>&, const std::vector<float>&, int, float, uint32_t) {}
}
