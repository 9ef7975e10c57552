// Roost particles: dirt and spray thrown by the wheels. Each particle owns
// one of the first billboards; free and active particles are kept on two
// linked lists so a spawn and a landing cost the same at any count.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "track/objects_local.h"
#include "track/track.h"

namespace {

constexpr float TIC = 1.0f / 128.0f;  // s per race tic
constexpr float GRAVITY = 32.0f;      // ft/s^2

struct Particle {
  float position[3];  // ft
  float velocity[3];  // ft/s
  int billboard;
  float grow;         // ft/s of size
  float drag;         // 1/s
  int8_t fade[4];     // colour change per tic
  int next;           // next on its list, -1 at the end
};

Particle* particles;
int particle_total;
int free_head = -1, active_head = -1, active_total;

}  // namespace

void roost_particles_free() {
  mem_free(particles);
  particles = nullptr;
  particle_total = 0;
  free_head = active_head = -1;
  active_total = 0;
}

void roost_particles_reset() {
  active_head = -1;
  active_total = 0;
  free_head = particle_total > 0 ? 0 : -1;
  for (int i = 0; i < particle_total; i++) {
    particles[i].next = i + 1 < particle_total ? i + 1 : -1;
    billboard_at(particles[i].billboard)->texture = 0;
  }
}

void roost_particles_create(int count) {
  roost_particles_free();
  if (count <= 0) return;
  particles = (Particle*)alloc_or_die(sizeof(Particle) * (size_t)count);
  std::memset(particles, 0, sizeof(Particle) * (size_t)count);
  particle_total = count;
  for (int i = 0; i < count; i++) particles[i].billboard = billboard_create(0, 0, 0, 1, 1, nullptr);
  roost_particles_reset();
}

bool roost_spawn(const float position[3], const float velocity[3], const RoostType* type) {
  if (free_head < 0 || !type) return false;
  for (int k = 0; k < 3; k++)
    if (!object_number_ok(position[k]) || !object_number_ok(velocity[k])) return false;
  int i = free_head;
  Particle* p = &particles[i];
  free_head = p->next;
  p->next = active_head;
  active_head = i;
  active_total++;
  std::memcpy(p->position, position, sizeof p->position);
  std::memcpy(p->velocity, velocity, sizeof p->velocity);
  p->grow = type->grow;
  p->drag = type->drag;
  std::memcpy(p->fade, type->fade, sizeof p->fade);
  Billboard* b = billboard_at(p->billboard);
  std::memcpy(b->position, position, sizeof b->position);
  b->size = type->size;
  b->width = 1;
  b->texture = (unsigned)type->texture;
  std::memcpy(b->colour, type->colour, sizeof b->colour);
  return true;
}

// One tic of flight; false once the particle has come down into the ground.
static bool particle_fly(Particle* p) {
  for (int k = 0; k < 3; k++) {
    p->position[k] += p->velocity[k] * TIC;
    p->velocity[k] -= p->velocity[k] * (TIC * p->drag);
  }
  p->velocity[1] -= GRAVITY * TIC;
  Billboard* b = billboard_at(p->billboard);
  std::memcpy(b->position, p->position, sizeof b->position);
  b->size += TIC * p->grow;
  for (int k = 0; k < 4; k++) b->colour[k] = (uint8_t)std::clamp(b->colour[k] + p->fade[k], 0, 255);
  return !(p->velocity[1] < 0 && p->position[1] < terrain_height(p->position[0], p->position[2]));
}

void roost_update() {
  int* link = &active_head;
  while (*link >= 0) {
    Particle* p = &particles[*link];
    if (particle_fly(p)) {
      link = &p->next;
      continue;
    }
    billboard_at(p->billboard)->texture = 0;
    int landed = *link;
    *link = p->next;
    p->next = free_head;
    free_head = landed;
    active_total--;
  }
}

void roost_tic() {
  if (terrain_loaded()) roost_update();
}

int roost_active_count() { return active_total; }
