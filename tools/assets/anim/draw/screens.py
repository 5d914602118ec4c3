"""screens textures."""
from textures import texture
