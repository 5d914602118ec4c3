"""effects textures."""
from textures import texture
