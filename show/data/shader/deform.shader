; The deform segment's shaders, loaded by its Scene effect.

; The generated shapes' surface: their vertex colours, lit.
Shader {
	Name	"deform.surface"
}
