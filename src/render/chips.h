// Chip (3D particle) engine.
#pragma once

// The per-tick chip step.
int CHPupdateAll();
