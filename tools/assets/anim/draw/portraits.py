"""portraits textures."""
from textures import texture
