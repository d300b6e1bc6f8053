// The SDL window behind HostWindow, for the other host components only.
#pragma once

struct SDL_Window;

SDL_Window* HOSTsdlWindow();
