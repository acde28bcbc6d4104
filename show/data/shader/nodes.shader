; The octree segment's own shaders, loaded by its Scene effect: the
; terrain in its own vertex colours (no material, so the colours are the
; material), and the array's glossy tiles.

Shader {
	Name	"nodes.terrain"
}

Shader {
	Name	"nodes.tile"
	Material {
		Enable	yes
		Ambient	0.1 0.15 0.35 1
		Diffuse	0.3 0.55 1 1
		Specular	0.8 0.8 0.8 1
		Shininess	40
	}
}
